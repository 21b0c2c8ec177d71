// The D3DX 8 subset the engine calls: math, and image files and texture helpers.
#pragma once
#include "platform/d3dx8math.h"
#include "platform/d3dx8tex.h"

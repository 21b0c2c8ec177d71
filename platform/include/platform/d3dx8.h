// The D3DX 8 subset the engine calls: math, image files and texture helpers, shader assembly.
#pragma once
#include "platform/d3dx8math.h"
#include "platform/d3dx8tex.h"
#include "platform/d3dx8shader.h"
#include "platform/d3dx8mesh.h"

#include "engine/scene/shader.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornShader::Initialize() { vorn_trace::Hit("VornShader::Initialize"); }
void VornShader::Finalize() { vorn_trace::Hit("VornShader::Finalize"); }

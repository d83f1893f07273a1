#include "shell/Game1.h"

namespace vantorel {

void Game1::Initialize() { FramesPerSecond = 120; }

void Game1::Update(float ms) { Screens.UpdateTop(ms); }

}  // namespace vantorel

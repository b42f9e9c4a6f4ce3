#pragma once
// The screens' hooks into the frame driver, installed by the shell:
// renderer.screenSteps() = uiScreenSteps().

struct ScreenSteps;

ScreenSteps uiScreenSteps();

// Work that waits for a window's first frame: what the player does not see in that frame
// (the window's icon, the animated pointer, the sound device) should not delay it.
#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, right after `window` has been painted for the first
// time and the frame flushed. Nothing runs if the window is destroyed first.
void afterFirstFrame(QWidget* window, std::function<void()> work);

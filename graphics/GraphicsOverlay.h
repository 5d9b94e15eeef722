#pragma once
// The overlay's arithmetic, shared with its tests.

// The new console offset after a frame of that many seconds.
float SlideConsole(float offset, bool open, bool loading, float seconds);
// floor(seconds / frame seconds x 100).
double PercentOfFrame(float seconds, float frameSeconds);

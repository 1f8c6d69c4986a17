#pragma once
// The browser backend's window: SDL's canvas, as on the desktop, plus the phone's keyboard. SDL's
// web driver opens none, so while the UI wants text a hidden input element of the page holds the
// focus (which brings the keyboard up) and hands its typing over; the page's script calls
// m3_web_text and m3_web_key. The browser paces the frames (requestAnimationFrame), so
// WaitForNextFrame returns at once. Main thread only.
#include "platform/sdl/sdl_window.hpp"

class WebWindow : public SdlWindow {
public:
    // SDL's web driver sizes the canvas's pixels by the device's density but draws the software
    // picture at the window's points, which left it in a corner: points it is.
    WebWindow() : SdlWindow(false) {}
    bool PumpEvents(Engine& engine) override;
    void SetTextInput(bool on) override;
    void WaitForNextFrame(bool) override {}
};

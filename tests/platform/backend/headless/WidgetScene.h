// A small scene of widgets for headless runs of the engine before the game's
// own scenes: a nine-sliced panel, Cyrillic text, a half-transparent canvas
// group over a white square, and a button whose caption counts its clicks.
//
//   Canvas/Panel      nine-sliced images/ui/panel, x 40–640, y 60–360
//   Canvas/Title      "Привет, Fretline!" in white, x 40–1240, y 400–480
//   Canvas/Overlay    canvas group, alpha 0.5
//   Canvas/Overlay/White   plain white, x 800–1000, y 60–260
//   Canvas/Button     x 800–1000, y 520–600; its Label says "OK", then
//                     "Clicked 1", "Clicked 2"…
//
// (Positions in reference units, y down from the top.)
#pragma once

namespace widgetscene {

// Registers the scene as build index 0.
void Register();

}  // namespace widgetscene

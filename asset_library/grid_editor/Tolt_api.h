#pragma once

// Sizes the grid editor takes from the system, in twips.
namespace Tolt_api {

// Width of a vertical scroll bar (the style's scroll-bar extent).
long GorditoSzelesseg();
// Height of a horizontal scroll bar.
long GorditoMagassag();

} // namespace Tolt_api

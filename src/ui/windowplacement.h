// Where the fixed-size main window goes on its screen: never off the screen's available area, and on a
// screen too small for it (a laptop at 150 % scaling) its client area scrolls.
#pragma once

#include <QMargins>
#include <QRect>

class QMainWindow;

namespace ui {

// Fits `window` into its screen's available area and places it there, centred where there is room; then
// once more when it is first shown and the window manager's frame is known. The client area (the central
// widget) keeps its fixed size; only when the window with its frame and menu bar does not fit is it put
// into a scroll area just as large as the screen allows. Call once the window's contents are built.
void placeOnScreen(QMainWindow *window);

// The same for a given available area and window frame margins, in the window's logical pixels.
void fitIntoArea(QMainWindow *window, const QRect &available, const QMargins &frame);

} // namespace ui

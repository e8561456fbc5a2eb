// Every window of KivUpgrade opens in the middle of the screen, on top.
#pragma once

class QWidget;

namespace kivui {

// Moves the window, size unchanged, so that its left edge is at
// (screen width - window width) / 2 and its top edge at
// (screen height - window height) / 2, and raises it.
void CenterWindow(QWidget* window);

}  // namespace kivui

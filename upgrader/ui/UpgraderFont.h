// The windows were laid out for an 8-point "MS Sans Serif"; this picks the
// closest font this system has at the same pixel size.
#pragma once

namespace kivui {

void UseDialogFont();

}  // namespace kivui

#include "common/windows.h"

#include "screen/message.h"

namespace kinfolio {

void DefineInteractiveWindows() {
  DefineWindow(ItemWindow, "Data Item Record", 3, 4, 78, 20, 15, 1, 14, false);
  DefineWindow(TitleWindow, kProgramTitle, 1, 1, 80, 22, 15, 0, 4, false);
  DefineWindow(StatusWindow, "", 1, 1, 80, 25, 3, 0, 0, false);
  SetMessageWindow(StatusWindow);
}

}  // namespace kinfolio

/*
 * Gives the three windows their titles and layouts, then registers StatusWindow, by now defined,
 * for messages.
 */
#include "common/windows.h"

#include "screen/message.h"

namespace kinfolio {

void DefineInteractiveWindows() {
  DefineWindow(ItemWindow, kItemWindowTitle, kItemLayout, false);
  DefineWindow(TitleWindow, kProgramTitle, kTitleLayout, false);
  DefineWindow(StatusWindow, "", kStatusLayout, false);
  SetMessageWindow(StatusWindow);
}

}  // namespace kinfolio

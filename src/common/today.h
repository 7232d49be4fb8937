#pragma once
// Today's date from the platform's clock, as the book holds dates: the latest date of birth a
// person may have.

#include "store/birth_date.h"

namespace kinfolio {

BirthDate TodayAsBirthDate();

}  // namespace kinfolio

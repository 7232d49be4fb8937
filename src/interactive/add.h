#pragma once

namespace kinfolio {

// ADD: types new people into the form, one after another, until Esc.
void AddItems();

}  // namespace kinfolio

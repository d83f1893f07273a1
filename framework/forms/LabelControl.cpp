/*
 * A label handles no keys and speaks its text and shortcut.
 */
#include "framework/forms/LabelControl.h"

namespace wembric {

void LabelControl::Update(float) {}

std::string LabelControl::Description() const { return Text() + " " + ShortcutText(); }

}  // namespace wembric

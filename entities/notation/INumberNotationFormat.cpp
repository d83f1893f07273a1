/*
 * Looks up NameKey in the language pack on every call.
 */
#include "entities/notation/INumberNotationFormat.h"

#include "framework/text/LanguagePack.h"

namespace wembric {

std::string INumberNotationFormat::ToString() const { return LanguagePack::GetString(NameKey()); }

}  // namespace wembric

/*
 * Default values of the class-wide speech back-end settings.
 */
#include "framework/speech/OrvatelSettings.h"

namespace wembric::orvatel {

std::string OrvatelSettings::LibraryDirectory = "lib\\";
std::string OrvatelSettings::ClientName = "OrvatelApp";

}  // namespace wembric::orvatel

// A build without the window host draws no inspector.
#include "host/inspector_pictures.hpp"

namespace host {

std::unique_ptr<InspectorPictures> InspectorPictures::make(std::string* why) {
    *why = "this build has no window host (configure with -DVGA_WINDOW=ON)";
    return nullptr;
}

}  // namespace host

// The inspector drawn off screen, as a PNG for each inspection: the window's
// layout through Dear ImGui and SDL's software renderer on a surface.
#pragma once

#include <memory>
#include <string>

#include "host/inspection.hpp"

namespace host {

class InspectorPictures {
public:
    virtual ~InspectorPictures() = default;
    // Null, with *why, when it can't be drawn here (a build without the
    // window host).
    static std::unique_ptr<InspectorPictures> make(std::string* why);
    // Encodes the inspector for `inspection` as a PNG into fd. False with
    // *error when drawing or writing fails.
    virtual bool encode_png(int fd, const Inspection& inspection, std::string* error) = 0;
};

}  // namespace host

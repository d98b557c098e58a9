// The host's commands: list the module's names, describe an image file, run a transformer on one, split a
// double-page scan (help: help.h).
#pragma once
#include <string>
#include <vector>
#include <gesso/gesso.h>
#include "modulehost.h"

namespace Host {

struct CRunRequest {
    std::string Transformer;
    std::string ParamsClass;                                // empty: the transformer's own
    std::vector<std::pair<std::string, std::string>> Fields; // FIELD, VALUE in command-line order
    std::vector<std::pair<std::string, int64_t>> Metadata;   // KEY, integer entry put on the input
    std::string Input;
    std::string Output;
};

// An image file read through the image core; an unreadable path is the host's error.
LObj::CPtr<Image::IImage> LoadImageFile(const std::string& path);
// Each name with its one-line description, or with its kind alone (namesOnly: tab-separated, for scripts).
void ListNames(const CModuleHost& host, bool namesOnly);
void DescribeImage(const std::string& path);
void RunTransformer(const CRunRequest& request);
// The double-page split of the input with the request's fields set on "Image.DoublePageSplitParamsClass", printed
// a field of the result a line.
void SplitPages(const CRunRequest& request);

} // namespace Host

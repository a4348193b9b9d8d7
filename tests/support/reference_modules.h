#pragma once

#include <string>
#include <vector>

// The folder of reference tracker songs (test data kept beside the repository): VX_REF_MODULES,
// else ../shared/ref-modules from the source folder; empty when there is none.
std::string ReferenceModuleDir();

// The names of the tracker songs (XM, MOD, S3M, IT) in dir, sorted.
std::vector<std::string> ReferenceModuleFiles(const std::string& dir);

// Where the build put the deliverables and test programs, and where the sources are.
#pragma once

#include <filesystem>
#include <string>

namespace qor::test {

// Build output folder holding every program and shared object (deliverables keep device names).
std::filesystem::path BuildOutput();
std::filesystem::path BuildOutput(const std::string& name);
// Source tree root (fixtures under tests/fixtures and ../shared are reached from here).
std::filesystem::path SourceRoot();
// Scratch folder for the pictures tests take for people to look at (made when missing):
// $QOR_TEST_PICTURES, else <build>/Testing/pictures. Never the build output, whose files tests
// must leave as they are.
std::filesystem::path PictureFolder();

}  // namespace qor::test

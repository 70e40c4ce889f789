// The device: a folder (the device root) holding the device's files, its registry and the
// run/ folder for what lives only while the device runs. Every process of one device names the
// same root through the environment variable QOR_DEVICE_ROOT.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qor::device {

// The root of the current device. Read from QOR_DEVICE_ROOT; when it is not set, the folder
// "device" under the current directory. The result is absolute.
std::filesystem::path Root();

// "<root>/run": sockets, the window table and other state that lasts while the device runs.
// Created on first use inside the device's folder; the device's folder itself is made by whoever
// stages the device, never here (a removed device stays removed).
std::filesystem::path RunFolder();

// Points this process (and, through the environment, the processes it starts) at another
// device. Areas that keep per-device state register a reset hook and drop that state here.
void SetRoot(const std::filesystem::path& root);

// Called after SetRoot, in registration order, so that cached per-device state (registry
// connection, window table mapping, clock file) is dropped and reopened on next use.
void OnRootChanged(std::function<void()> hook);

// Increments whenever the root changes; cheap to compare for lazily reopened state.
unsigned RootGeneration();

}  // namespace qor::device

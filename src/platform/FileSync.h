// src/platform/FileSync.h: making a rename or a new file in a directory survive a power cut.
#pragma once

#include <string>

// Syncs the directory itself, so that its entries (a file renamed or made in it) reach the disk.
void syncDirectory(const std::string& dir);

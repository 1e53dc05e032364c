#pragma once
// Pictures: colour-emoji glyphs and simple vector shapes drawn with cairo and pango.
#include <string>

#include "catalogue.h"

namespace assetgen {

// Draws the entry's picture and writes it as PNG. Empty on success, else the reason.
std::string make_picture(const Entry& e, const std::string& out_path);

// Writes a grid of the given PNG files with their names; one page per `per_page` pictures.
// Returns the number of pages written (files `path`, then `path` with -2, -3 ... before .png).
int write_contact_sheet(const std::vector<std::string>& files, const std::string& path, int per_page = 48);

}  // namespace assetgen

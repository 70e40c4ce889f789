// Adding a favourite: the limit of ten, the city chosen by the user, the checks against the
// service and the favourites, the source and its weather requests, and the stored result.
#pragma once

#include <win/types.h>

#include <functional>

class CFavoriteCity;

// Lets the user choose a city into the favourite; 1 (IDOK) when one was chosen.
typedef std::function<INT_PTR(CFavoriteCity& city)> CityChooser;

// Runs the chooser and, when the chosen city can be served, stores it as the first favourite
// with its requests sent, and tells the Today item. Returns the new favourite (owned by the
// favourites list) or null, having told the user why when it was not for a cancel.
CFavoriteCity* AddCityToFavorites(const CityChooser& choose);

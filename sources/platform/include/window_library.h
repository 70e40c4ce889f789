// The template window library: window and dialog objects with message maps, property sheets and
// pages, data exchange and the executable module.
#pragma once

#include <window_library/data_exchange.h>
#include <window_library/dialog_impl.h>
#include <window_library/message_map.h>
#include <window_library/module.h>
#include <window_library/property_sheet_impl.h>
#include <window_library/window.h>
#include <window_library/window_impl.h>

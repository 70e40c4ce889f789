// The device platform's Win32 surface: include this, as code written for the device does.
#pragma once

#include <win/types.h>
#include <win/text.h>
#include <win/com.h>
#include <win/variant.h>
#include <win/locale.h>
#include <win/kernel.h>
#include <win/files.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/window.h>
#include <win/gdi.h>
#include <win/system_info.h>
#include <win/window_rects.h>
#include <win/painting.h>
#include <win/full_screen.h>
#include <win/menus.h>
#include <win/controls.h>
#include <win/imagelist.h>
#include <win/notify.h>
#include <win/list_view.h>
#include <win/tree_view.h>
#include <win/tab_control.h>
#include <win/resource_images.h>
#include <win/accelerators.h>
#include <win/dialogs.h>

// The application framework: an application object, windows and dialogs with message maps,
// data exchange, property sheets and pages, command-state updates and the command bar.
#pragma once

#include <app_framework/app.h>
#include <app_framework/cmd_target.h>
#include <app_framework/command_bar.h>
#include <app_framework/dialog.h>
#include <app_framework/message_map.h>
#include <app_framework/property_sheet.h>
#include <app_framework/wnd.h>

// Every plugin class of the engine, for the plugin factory's table.
#pragma once

#include "action_plugin.h"
#include "background_plugins.h"
#include "base_dialog_plugin.h"
#include "control_plugins.h"
#include "form_plugins.h"
#include "frame_plugins.h"
#include "launcher_plugin.h"
#include "line_plugins.h"
#include "list_plugins.h"
#include "scroll_bar_plugin.h"
#include "smart_dialog_plugin.h"

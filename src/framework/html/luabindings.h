#pragma once

// The HTML layer's table, registered in order by the framework's Lua API.

void registerHtmlManagerBindings();

#pragma once

// The game client's start and stop hooks into the application.
class Client
{};

extern Client g_client;

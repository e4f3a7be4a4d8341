#pragma once

// The network layer's tables and classes, registered in order by the framework's Lua API.

void registerCryptBindings();
// Server, Connection, Protocol, InputMessage, OutputMessage, in this order.
void registerServerBindings();
void registerConnectionBindings();
void registerProtocolBindings();
void registerInputMessageBindings();
void registerOutputMessageBindings();

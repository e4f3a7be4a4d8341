#pragma once

// The one instance of a service's do-nothing base class, for a holder that
// always points at a service: until the real one is installed, and again
// when it is taken away. Built on first use, so that it outlives the globals
// that point at it.
template<class Service>
Service& standIn()
{
    static Service instance;
    return instance;
}

/*
 * Reads the installed font file whole, in binary mode, or throws with a hint on how to install it.
 */
#include "truetypefont.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::string readDejaVuSans()
{
    std::ifstream file{std::string(kDejaVuSansPath), std::ios::binary};
    if (!file)
        throw std::runtime_error("DejaVu Sans is missing: install fonts-dejavu-core (scripts/setup.sh)");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

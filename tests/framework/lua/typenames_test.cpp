/*
 * Pins the text that stdext::type_name returns for basic types, framework classes and standard
 * containers. Each row of one table pairs an instantiation of the template with its expected text,
 * and a single loop calls and compares them. The spelling is the Windows one, with class, struct
 * or enum before a name and __int64 for 64-bit integers; the cast errors expected in
 * luavaluecasts_test.cpp use the same names.
 */
#include <framework/lua/typenames.h>

#include <gtest/gtest.h>

namespace {

struct Case
{
    // A type cannot be stored as a value, so the row keeps a pointer to the function instantiated
    // for it, and rows for unrelated types fit in one array.
    std::string (*get)();
    const char* expected;
};

// Messages name types in one fixed form, whatever the compiler.
TEST(TypeNames, ReadAsTheSystemWritesThem)
{
    // A const on the type itself is dropped, so const int reads int. Default template arguments
    // are written out, so a vector shows its allocator. Two closing brackets in a row have a blank
    // between them, and the const of a map key follows the type with a blank before the comma:
    // "unsigned short const ,unsigned char". An empty parameter list reads (void).
    const Case cases[] = {
        {stdext::type_name<int>, "int"},
        {stdext::type_name<bool>, "bool"},
        {stdext::type_name<double>, "double"},
        {stdext::type_name<float>, "float"},
        {stdext::type_name<int8_t>, "signed char"},
        {stdext::type_name<int16_t>, "short"},
        {stdext::type_name<uint8_t>, "unsigned char"},
        {stdext::type_name<uint16_t>, "unsigned short"},
        {stdext::type_name<uint32_t>, "unsigned int"},
        {stdext::type_name<uint64_t>, "unsigned __int64"},
        {stdext::type_name<int64_t>, "__int64"},
        {stdext::type_name<const int>, "int"},
        {stdext::type_name<Color>, "class Color"},
        {stdext::type_name<Light>, "struct Light"},
        {stdext::type_name<TRect<int>>, "class TRect<int>"},
        {stdext::type_name<TPoint<float>>, "class TPoint<float>"},
        {stdext::type_name<TSize<int>>, "class TSize<int>"},
        {stdext::type_name<Fw::LogLevel>, "enum Fw::LogLevel"},
        {stdext::type_name<std::shared_ptr<Creature>>, "class std::shared_ptr<class Creature>"},
        {stdext::type_name<std::shared_ptr<UIWidget>>, "class std::shared_ptr<class UIWidget>"},
        {stdext::type_name<std::string>, "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >"},
        {stdext::type_name<std::vector<uint8_t>>, "class std::vector<unsigned char,class std::allocator<unsigned char> >"},
        {stdext::type_name<std::vector<std::shared_ptr<UIWidget>>>,
            "class std::vector<class std::shared_ptr<class UIWidget>,class std::allocator<class std::shared_ptr<class UIWidget> > >"},
        {stdext::type_name<std::map<uint16_t, uint8_t>>,
            "class std::map<unsigned short,unsigned char,struct std::less<unsigned short>,"
            "class std::allocator<struct std::pair<unsigned short const ,unsigned char> > >"},
        {stdext::type_name<std::set<std::string>>,
            "class std::set<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >,"
            "struct std::less<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > >,"
            "class std::allocator<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > > >"},
        {stdext::type_name<std::unordered_map<std::string, std::string>>,
            "class std::unordered_map<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >,"
            "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >,"
            "struct std::hash<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > >,"
            "struct std::equal_to<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > >,"
            "class std::allocator<struct std::pair<class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > "
            "const ,"
            "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > > > >"},
        {stdext::type_name<std::function<void()>>, "class std::function<void __cdecl(void)>"},
        {stdext::type_name<std::function<void(Fw::LogLevel, std::string_view, int64_t)>>,
            "class std::function<void __cdecl(enum Fw::LogLevel,class std::basic_string_view<char,struct std::char_traits<char> "
            ">,__int64)>"},
    };
    // A mismatch prints both strings, which is enough to find the row, and EXPECT lets the
    // remaining rows run.
    for (const Case& row : cases)
        EXPECT_EQ(row.get(), row.expected);
}

}

// A small test harness for the end-to-end driver. GoogleTest needs std::mutex, which the win32
// thread model of this MinGW lacks, and the driver runs its tests one after another anyway.
#pragma once

#include <sstream>
#include <string>
#include <vector>

typedef void (*TestBody)(int parameter);

struct TestRegistrar {
    TestRegistrar(const char* suite, const char* name, TestBody body, int parameter = 0,
                  const char* parameterName = nullptr);
};

// Keeps a line of context ("control 3") in every failure reported while it lives.
struct ScopedContext {
    explicit ScopedContext(const std::string& context);
    ~ScopedContext();
};

void ReportFailure(const char* file, int line, const std::string& message);

// A test that runs past its limit is stopped with the whole driver; this runs first, on the
// watchdog's thread, to leave evidence and end what the test started.
extern void (*TestTimeoutHook)();

std::string Describe(const std::wstring& value);
std::string Describe(const std::string& value);
std::string Describe(const wchar_t* value);
std::string Describe(const char* value);
template <typename T>
std::string Describe(const std::vector<T>& values)
{
    std::string all = "{";
    for (const T& value : values)
        all += (all.size() > 1 ? ", " : "") + Describe(value);
    return all + "}";
}
template <typename T>
std::string Describe(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename A, typename B>
bool CheckEqual(const A& actual, const B& expected, const char* actualText, const char* expectedText,
                const char* file, int line)
{
    if (actual == expected)
        return true;
    ReportFailure(file, line, std::string(actualText) + " is " + Describe(actual) + ", expected " +
                                  expectedText + " = " + Describe(expected));
    return false;
}

bool CheckTrue(bool condition, const std::string& text, const char* file, int line);

#define E2E_CONCAT2(a, b) a##b
#define E2E_CONCAT(a, b) E2E_CONCAT2(a, b)
#define E2E_TEST(suite, name)                                                               \
    static void suite##_##name(int);                                                        \
    static TestRegistrar E2E_CONCAT(registrar_, __COUNTER__)(#suite, #name, suite##_##name); \
    static void suite##_##name(int)
// A test run once for each parameter; the body sees it as `parameter`.
#define E2E_TEST_P(suite, name) static void suite##_##name(int parameter)
#define E2E_INSTANTIATE(suite, name, value, valueName) \
    static TestRegistrar E2E_CONCAT(registrar_, __COUNTER__)(#suite, #name, suite##_##name, value, valueName)

#define EXPECT_EQ(actual, expected) CheckEqual((actual), (expected), #actual, #expected, __FILE__, __LINE__)
#define EXPECT_TRUE(condition) CheckTrue((condition), #condition, __FILE__, __LINE__)
#define EXPECT_FALSE(condition) CheckTrue(!(condition), "!(" #condition ")", __FILE__, __LINE__)
#define EXPECT_GT(a, b) CheckTrue((a) > (b), #a " > " #b " (" + Describe(a) + " vs " + Describe(b) + ")", __FILE__, __LINE__)
#define EXPECT_LT(a, b) CheckTrue((a) < (b), #a " < " #b " (" + Describe(a) + " vs " + Describe(b) + ")", __FILE__, __LINE__)
#define EXPECT_GE(a, b) CheckTrue((a) >= (b), #a " >= " #b " (" + Describe(a) + " vs " + Describe(b) + ")", __FILE__, __LINE__)
#define EXPECT_LE(a, b) CheckTrue((a) <= (b), #a " <= " #b " (" + Describe(a) + " vs " + Describe(b) + ")", __FILE__, __LINE__)
#define ASSERT_TRUE(condition) \
    do {                       \
        if (!EXPECT_TRUE(condition)) return; \
    } while (0)
#define ASSERT_EQ(actual, expected) \
    do {                            \
        if (!EXPECT_EQ(actual, expected)) return; \
    } while (0)

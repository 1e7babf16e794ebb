#include <common/SharedHandle.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Tracked {
    explicit Tracked(int& destroyed) : m_destroyed(destroyed) { }
    ~Tracked() { ++m_destroyed; }
    int& m_destroyed;
};

struct Page {
    virtual ~Page() = default;
};

struct NamedPage : Page {
    NamedPage(std::string text, int& destroyed) : name(std::move(text)), m_destroyed(destroyed) { }
    ~NamedPage() override { ++m_destroyed; }
    std::string name;
    int& m_destroyed;
};

}

template <>
struct SharedHandlePolicy<Page> {
    static constexpr bool kNullMakesEmpty = true;
    static void Destroy(Page* page) { delete page; }
};

namespace {

TEST(SharedHandles, LastReleaseDestroysTheObjectOnce)
{
    int destroyed = 0;
    SharedHandle<Tracked> a;
    SharedHandle<Tracked>::Create(a, new Tracked(destroyed));
    EXPECT_EQ(a.Count(), 1);
    {
        SharedHandle<Tracked> b;
        b.Assign(a);
        std::vector<SharedHandle<Tracked>> held(3, b);
        EXPECT_EQ(a.Count(), 5);
    }
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(destroyed, 0);
    a.Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(a.IsEmpty());
    a.Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedHandles, SelfAssignmentAndSharedCellKeepTheCount)
{
    int destroyed = 0;
    SharedHandle<Tracked> a;
    SharedHandle<Tracked>::Create(a, new Tracked(destroyed));
    SharedHandle<Tracked> b(a);
    a.Assign(a);
    EXPECT_EQ(a.Count(), 2);
    b.Assign(a);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(destroyed, 0);
}

TEST(SharedHandles, AssignReleasesTheOldObject)
{
    int destroyedFirst = 0, destroyedSecond = 0;
    SharedHandle<Tracked> a, b;
    SharedHandle<Tracked>::Create(a, new Tracked(destroyedFirst));
    SharedHandle<Tracked>::Create(b, new Tracked(destroyedSecond));
    a.Assign(b);
    EXPECT_EQ(destroyedFirst, 1);
    EXPECT_EQ(b.Count(), 2);
    SharedHandle<Tracked> empty;
    b.Assign(empty);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(destroyedSecond, 0);
}

TEST(SharedHandles, NullObjectMakesACellExceptForPages)
{
    SharedHandle<Tracked> plain;
    SharedHandle<Tracked>::Create(plain, nullptr);
    EXPECT_FALSE(plain.IsEmpty());
    EXPECT_EQ(plain.Get(), nullptr);
    plain.Release();

    SharedHandle<Page> page;
    SharedHandle<Page>::Create(page, nullptr);
    EXPECT_TRUE(page.IsEmpty());
}

// A derived object made in place is held, and destroyed through the held type, once.
TEST(SharedHandles, MakeBuildsTheObjectInItsOwnCell)
{
    int destroyed = 0;
    SharedHandle<Page> page = SharedHandle<Page>::Make<NamedPage>("about", destroyed);
    ASSERT_FALSE(page.IsEmpty());
    EXPECT_EQ(page.Count(), 1);
    EXPECT_EQ(static_cast<NamedPage*>(page.Get())->name, "about");
    SharedHandle<Page> other(page);
    page.Release();
    EXPECT_EQ(destroyed, 0);
    other.Release();
    EXPECT_EQ(destroyed, 1);
}

}

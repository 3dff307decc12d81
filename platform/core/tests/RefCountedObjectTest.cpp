#include "platform/core/RefCountedObject.h"

#include "platform/core/ResultLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

int g_finalReleases = 0;
int g_destroyed = 0;

class Animal : public RefCountedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();
    ~Animal() override { ++g_destroyed; }

protected:
    void OnFinalRelease() override { ++g_finalReleases; }
};

class Dog : public Animal {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();
    int legs = 4;
};

class Cat : public Animal {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();
};

// Declares no record of its own: it answers with Dog's.
class Puppy : public Dog {
};

class Stone : public TypedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();
};

TORVALE_DEFINE_RUNTIME_TYPE(Animal, RefCountedObject);
TORVALE_DEFINE_RUNTIME_TYPE(Dog, Animal);
TORVALE_DEFINE_RUNTIME_TYPE(Cat, Animal);
TORVALE_DEFINE_RUNTIME_TYPE(Stone, TypedObject);

class RefCountedObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_finalReleases = 0;
        g_destroyed = 0;
        ASSERT_EQ(InitializeResultLog(), kResultOk);
    }
    void TearDown() override { DestroyResultLog(); }
};

TEST_F(RefCountedObjectTest, CountStartsAtOneAndLastReleaseDestroysOnce)
{
    Dog* dog = new Dog;
    EXPECT_EQ(dog->ReferenceCount(), 1);
    EXPECT_EQ(dog->Flags(), 1u);
    EXPECT_EQ(dog->AddRef(), 1);
    EXPECT_EQ(dog->ReferenceCount(), 2);
    EXPECT_EQ(dog->Release(), 2);
    EXPECT_EQ(g_destroyed, 0);
    dog->Release();
    EXPECT_EQ(g_finalReleases, 1);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(GetResultLog()->RecordCountOfSlot(0), 0u);  // count 0 at destruction: no report
}

TEST_F(RefCountedObjectTest, DirectDestructionWithReferencesReportsOnceAndCompletes)
{
    Cat* cat = new Cat;
    delete cat;
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(g_finalReleases, 0);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96030008));
    EXPECT_EQ(GetResultLog()->RecordCountOfSlot(0), 1u);
}

TEST_F(RefCountedObjectTest, ConcurrentReleasesFinalReleaseExactlyOnce)
{
    Dog* dog = new Dog;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    for (int i = 0; i < kThreads * kPerThread - 1; ++i)
        dog->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([dog] {
            for (int i = 0; i < kPerThread; ++i)
                dog->Release();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(g_finalReleases, 1);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(RuntimeTypeTest, IsKindOfWalksBaseRecords)
{
    Dog dog;
    Cat cat;
    Puppy puppy;
    Stone stone;
    EXPECT_TRUE(IsKindOf(&RefCountedObject::s_runtimeType, &dog));
    EXPECT_TRUE(IsKindOf(&TypedObject::s_runtimeType, &dog));
    EXPECT_TRUE(IsKindOf(&RuntimeObject::s_runtimeType, &stone));
    EXPECT_TRUE(IsKindOf(&Animal::s_runtimeType, &cat));
    EXPECT_FALSE(IsKindOf(&Dog::s_runtimeType, &cat));  // sibling
    EXPECT_FALSE(IsKindOf(&RefCountedObject::s_runtimeType, &stone));
    EXPECT_FALSE(IsKindOf(&Dog::s_runtimeType, nullptr));
    // A class without its own record answers with its nearest declaring ancestor's.
    EXPECT_EQ(puppy.GetRuntimeType(), &Dog::s_runtimeType);
    EXPECT_TRUE(IsKindOf(&Dog::s_runtimeType, &puppy));
    // The exact-class test differs from IsKindOf.
    EXPECT_NE(dog.GetRuntimeType(), &Animal::s_runtimeType);
    EXPECT_TRUE(IsKindOf(&Animal::s_runtimeType, &dog));
    EXPECT_EQ(Dog::s_runtimeType.instanceSize, sizeof(Dog));
    EXPECT_GE(Dog::s_runtimeType.instanceSize, Animal::s_runtimeType.instanceSize);
    EXPECT_EQ(Dog::s_runtimeType.create(), nullptr);
    EXPECT_EQ(RuntimeObject::s_runtimeType.create, nullptr);
    // Objects on the stack still count: clear the counted flag's complaint by releasing none;
    // their count is 1 at destruction, which reports nothing without a log.
}

TEST(RuntimeTypeTest, EveryRecordOccursOnceInItsBaseListInStartUpOrder)
{
    std::vector<const RuntimeType*> animals;
    for (const RuntimeType* t = Animal::s_runtimeType.firstDerived; t != nullptr; t = t->nextSibling)
        animals.push_back(t);
    ASSERT_EQ(animals.size(), 2u);
    EXPECT_EQ(animals[0], &Dog::s_runtimeType);
    EXPECT_EQ(animals[1], &Cat::s_runtimeType);

    int typedChildren = 0;
    bool sawRefCounted = false;
    bool sawStone = false;
    for (const RuntimeType* t = TypedObject::s_runtimeType.firstDerived; t != nullptr; t = t->nextSibling) {
        ++typedChildren;
        sawRefCounted |= t == &RefCountedObject::s_runtimeType;
        sawStone |= t == &Stone::s_runtimeType;
    }
    EXPECT_EQ(typedChildren, 2);
    EXPECT_TRUE(sawRefCounted);
    EXPECT_TRUE(sawStone);
    EXPECT_EQ(RuntimeObject::s_runtimeType.firstDerived, &TypedObject::s_runtimeType);
}

}  // namespace

// The shared object bases: the reference count, the interface queries and the exception of
// internal checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "com/qor_exception.h"

namespace {

// {11111111-2222-3333-4444-555555555555}
constexpr IID IID_IFirst = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// {11111111-2222-3333-4444-555555555556}
constexpr IID IID_ISecond = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};
// {11111111-2222-3333-4444-555555555557}
constexpr IID IID_FirstAlias = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x57}};

struct IFirst : IUnknown {
  virtual int First() = 0;
};
struct ISecond : IUnknown {
  virtual int Second() = 0;
};

// One face answers both IID_IFirst and IID_FirstAlias; the destructor bumps a counter owned by the
// test, so each test sees exactly when a Release deletes the object.
class CSingle : public CComRefCount<CComQueryInterface<IFirst, IID_IFirst, IID_FirstAlias>> {
 public:
  explicit CSingle(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
  ~CSingle() override { ++*m_destroyed; }
  int First() override { return 1; }

 private:
  std::atomic<int>* m_destroyed;
};

// Two interface bases give two faces over one shared count.
class CPair : public CComRefCount<CComQueryInterface2<IFirst, IID_IFirst, ISecond, IID_ISecond>> {
 public:
  explicit CPair(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
  ~CPair() override { ++*m_destroyed; }
  int First() override { return 1; }
  int Second() override { return 2; }

 private:
  std::atomic<int>* m_destroyed;
};

TEST(ComRefCount, CountStartsAtZeroAndTheObjectDiesAtTheLastRelease) {
  std::atomic<int> destroyed{0};
  IFirst* object = new CSingle(&destroyed);
  // The count starts at zero, so the first AddRef returns 1.
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  // The last Release returns 0 and deletes the object, which must not be touched after it.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

// An object that nobody took (count 0) is destroyed by a Release all the same, not leaked.
TEST(ComRefCount, ReleaseOfAnUntakenObjectDestroysIt) {
  std::atomic<int> destroyed{0};
  IFirst* object = new CSingle(&destroyed);
  // Released straight from a count of zero: the call returns 0 and the destructor runs.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

// The count follows the table pointer directly: {table; count}.
TEST(ComRefCount, CountIsTheFirstFieldAfterTheTable) {
  std::atomic<int> destroyed{0};
  auto* object = new CSingle(&destroyed);
  object->AddRef();
  object->AddRef();
  int32_t count = 0;
  // Reads the four bytes just past the table pointer; after the two AddRefs above they must hold
  // 2.
  std::memcpy(&count, reinterpret_cast<const char*>(object) + sizeof(void*), sizeof count);
  EXPECT_EQ(count, 2);
  // Both references are given back so the object is destroyed and the test leaks nothing.
  object->Release();
  object->Release();
}

TEST(ComRefCount, CountsFromManyThreadsDestroyOnce) {
  std::atomic<int> destroyed{0};
  IFirst* object = new CSingle(&destroyed);
  // This extra reference keeps the count above zero while the threads run, so none of the 8 ×
  // 20000 AddRef and Release pairs can reach zero.
  object->AddRef();
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < kRounds; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(destroyed, 0);
  // Only this final Release reaches zero, and the counter shows exactly one destruction.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(ComQueryInterface, AnswersIUnknownItsOwnAndFurtherIdentifiersWithOneFace) {
  std::atomic<int> destroyed{0};
  IFirst* object = new CSingle(&destroyed);
  object->AddRef();
  for (const IID* iid : {&IID_IUnknown, &IID_IFirst, &IID_FirstAlias}) {
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(*iid, &out), S_OK);
    // Every identifier gives back the same pointer, the one IFirst face.
    EXPECT_EQ(out, object);
    EXPECT_EQ(object->Release(), 1u) << "the query added one reference";
  }
  object->Release();
}

TEST(ComQueryInterface, RefusesOtherIdentifiersAndNullOut) {
  std::atomic<int> destroyed{0};
  IFirst* object = new CSingle(&destroyed);
  object->AddRef();
  // out starts non-null to show that a refused query clears it.
  void* out = object;
  EXPECT_EQ(object->QueryInterface(IID_ISecond, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A null out pointer is refused even for identifiers the object answers.
  EXPECT_EQ(object->QueryInterface(IID_IFirst, nullptr), E_INVALIDARG);
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
  // The count is still the single reference taken above, so one Release destroys the object.
  EXPECT_EQ(object->Release(), 0u) << "no failed query added a reference";
  EXPECT_EQ(destroyed, 1);
}

// Two faces over one count: IUnknown and the first identifier give the first face, the second
// identifier the second; a reference taken through either face keeps the object alive.
TEST(ComQueryInterface2, HandsOutTheFaceTheIdentifierNames) {
  std::atomic<int> destroyed{0};
  auto* pair = new CPair(&destroyed);
  IFirst* first = pair;
  ISecond* second = pair;
  // The two faces are distinct base subobjects at different addresses.
  ASSERT_NE(static_cast<void*>(first), static_cast<void*>(second));
  first->AddRef();

  void* out = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, &out), S_OK);
  // IUnknown gives the first face, so both faces answer it with the same identity.
  EXPECT_EQ(out, first);
  ASSERT_EQ(first->QueryInterface(IID_IFirst, &out), S_OK);
  EXPECT_EQ(out, first);
  ASSERT_EQ(first->QueryInterface(IID_ISecond, &out), S_OK);
  EXPECT_EQ(out, second);
  // Calling through the returned pointer shows it really is the ISecond face.
  EXPECT_EQ(static_cast<ISecond*>(out)->Second(), 2);

  // The same answers from the second face.
  ASSERT_EQ(second->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, first);
  out = first;
  // CPair lists only IID_IFirst and IID_ISecond, so the alias is refused here.
  EXPECT_EQ(second->QueryInterface(IID_FirstAlias, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(second->QueryInterface(IID_ISecond, nullptr), E_INVALIDARG);

  // 1 + four successful queries; released through both faces.
  for (int i = 0; i < 4; ++i) first->Release();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(QorException, CarriesItsCode) {
  // Each case pairs a function that throws with the code the exception must carry.
  struct Case {
    void (*raise)();
    HRESULT code;
  } cases[] = {
      {[] { CQorException::ThrowCheckFailed(); }, static_cast<HRESULT>(0x84000001)},
      {[] { CQorException::ThrowOutOfMemory(); }, static_cast<HRESULT>(0x8007000E)},
      {[] { CQorException::ThrowWin32Error(ERROR_ACCESS_DENIED); }, static_cast<HRESULT>(0x80070005)},
      // Codes with bits above the low 16 keep only those.
      {[] { CQorException::ThrowWin32Error(0x00012345); }, static_cast<HRESULT>(0x80072345)},
      // Zero and values that are already failure codes pass unchanged.
      {[] { CQorException::ThrowWin32Error(0); }, static_cast<HRESULT>(0)},
      {[] { CQorException::ThrowWin32Error(0x80004005u); }, static_cast<HRESULT>(0x80004005)},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      // Reached only when raise returned without throwing.
      ADD_FAILURE() << "nothing thrown";
    } catch (const CQorException& e) {
      // The codes are compared as unsigned bit patterns, so a failure prints both codes the same
      // way.
      EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), static_cast<uint32_t>(c.code));
    }
  }
}

}  // namespace

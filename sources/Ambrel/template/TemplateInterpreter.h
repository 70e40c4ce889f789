// Runs a compiled weather template once for one request: fetches pages, walks them with a cursor,
// collects text into variables and turns them into forecast items of the request's data.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherInfo.h"
#include "template/TemplateNameMap.h"
#include "template/TemplateNode.h"

// A forecast value as templates name it: the variable `name` fills field `kind` (variant 0, or 1
// low / 2 high) in units of `unitClass`.
struct TemplateItemField {
  const char* name;
  INT32 kind;
  INT32 unitClass;
  INT32 variant;
};

struct TemplateFormParam {
  std::u16string name;
  std::u16string value;
};

// What a run needs from the rest of the service. The service's implementation sends page requests
// through the receiver program with the proxy settings and makes items with the library's
// factory; tests serve pages and collect items themselves.
class ITemplateHost {
 public:
  virtual ~ITemplateHost() = default;
  // One page request; returns the receiver's result (0 when a page came, whatever its HTTP status)
  // with the body in *page.
  virtual DWORD RequestPage(const std::u16string& url, const std::u16string& method,
                            const std::vector<TemplateFormParam>& form, DWORD requestFlags, std::string* page) = 0;
  // A new forecast item with a reference count of 0.
  virtual IWeatherInfo* CreateWeatherInfo() = 0;
  // The forecast values in field-table order.
  virtual std::span<const TemplateItemField> ItemFields() = 0;
  virtual void GetLocalTime(SYSTEMTIME* now) = 0;
};

class CTemplateInterpreter {
 public:
  // A `while` ends after this many passes in a row that leave the cursor and the area where they
  // found them: such a loop makes no progress through the page and would otherwise run forever.
  // Loops that count with texts ("." added per pass) run a few dozen passes at most.
  static constexpr int kMaxIdlePasses = 1000;
  // All `while` loops of a run together make at most this many passes; past it every loop ends at
  // its next check. A page of 200 KiB gives a scraping loop a few thousand passes; only a loop
  // that cycles without end gets near the bound, which guarantees that every run ends.
  static constexpr long kMaxLoopPasses = 100000;
  static constexpr int kMaxRequestsPerUrl = 5;
  // Joined texts are cut at this length. Templates build URLs and keys of a few hundred bytes; the
  // bound keeps a template that doubles a text in a loop from exhausting memory and time.
  static constexpr size_t kMaxTextLength = 64 * 1024;

  CTemplateInterpreter(DWORD runMode, ITemplateHost* host);
  ~CTemplateInterpreter();
  CTemplateInterpreter(const CTemplateInterpreter&) = delete;
  CTemplateInterpreter& operator=(const CTemplateInterpreter&) = delete;

  void Run(const CTemplateNode* root, const char* cityCode, IWeatherData* sink);

  DWORD GetStatus() const { return m_status; }
  const SYSTEMTIME& GetToday() const { return m_today; }

 private:
  struct Variable {
    int type = kTemplateNoType;
    std::string text;
    std::unique_ptr<TemplateNameMap<std::string>> map;
    const CTemplateNode* pointer = nullptr;
  };

  // The evaluated arguments of one keyword statement.
  class CTemplateList {
   public:
    explicit CTemplateList(const CTemplateNode* statement) : m_statement(statement) {}
    int Boolean(size_t i) const;
    const std::string& Text(size_t i) const;
    const CTemplateNode* Pointer(size_t i) const;
    void Add(std::string text, int boolean, const CTemplateNode* pointer);

   private:
    struct Value {
      std::string text;
      int boolean;
      const CTemplateNode* pointer;
    };
    // Whether argument i exists and the keyword takes that kind of argument there.
    bool Is(size_t i, int kind) const;
    const CTemplateNode* m_statement;
    std::vector<Value> m_values;
  };

  // Statements and expressions.
  void ExecuteStatement(const CTemplateNode* node);
  std::string ExecuteKeyword(const CTemplateNode* node);
  std::string EvaluateExpression(const CTemplateNode* node);
  std::string EvaluateOperator(const CTemplateNode* node);
  CTemplateList EvaluateArguments(const CTemplateNode* statement);
  void RunWhile(const CTemplateNode* statement);
  void SelectArea(const CTemplateNode* first, const CTemplateNode* second);
  std::string EndVar() const;

  // Variables.
  void DeclareVariable(const CTemplateNode* node, const std::string& name);
  void FillMap(const CTemplateNode* declaration, Variable& variable);
  void SetVariable(const CTemplateNode* node, const std::string& name, const std::string& value);
  Variable* GetVariableObject(const CTemplateNode* node, const std::string& name);
  std::string GetStringVariable(const CTemplateNode* node, const std::string& name);

  // Pages, items and the trace.
  void OpenUrl(const std::string& url, const std::string& method);
  void ReplacePage(std::string page);
  void MakeItem(const CTemplateNode* statement);
  bool NextItemDate(const CTemplateNode* statement, SYSTEMTIME* date);
  void WriteTraceLine(const std::string& line);
  void CloseTrace();

  DWORD m_runMode;
  ITemplateHost* m_host;
  IWeatherData* m_sink = nullptr;

  std::string m_page;
  const char* m_cursor;
  int m_remaining = 0;
  const char* m_mark = nullptr;

  std::unordered_map<const CTemplateNode*, TemplateNameMap<Variable>> m_variables;
  DWORD m_status = 0;
  SYSTEMTIME m_today{};
  SYSTEMTIME m_itemDate{};
  bool m_itemsMade = false;
  long m_loopPasses = 0;
  std::vector<TemplateFormParam> m_formParams;

  bool m_trace = false;
  bool m_traceFailed = false;
  HANDLE m_traceFile;
};

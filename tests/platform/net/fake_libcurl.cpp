// Stands in for a broken install in a test: a library under libcurl's name with none of its calls.
extern "C" int qor_fake_libcurl_has_no_calls() { return 0; }

// Stands in for a broken install in a test: a library under the GPS daemon client library's name
// with none of its calls.
extern "C" int qor_fake_libgps_has_no_calls() { return 0; }

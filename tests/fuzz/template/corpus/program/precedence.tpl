main {
  string x = "a";
  if (x == "a" + "b" && !is_today("c")) go_start
}

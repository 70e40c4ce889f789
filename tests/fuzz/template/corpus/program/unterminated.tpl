main {
  string s;
  s = "unterminated
}
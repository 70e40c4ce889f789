// Scrapes a five-day table: one row per day, cells in a fixed order.
main
{
  string dayOfMonth;
  string tmprHi;
  string tmprLo;
  string windDirection;
  string windSpeed;
  string tmprUnits = "c";
  string windSpeedUnits = "kph";
  string taf;
  map sky
  {
    key_value("Sunny", "1")
    key_value("Cloudy", "3")
    key_value("Rain", "7")
  }
  string condition;
  pointer rowStart { skip_to_text("<tr class=\"day\">", false) }
  pointer rowEnd { skip_to_text("</tr>", false) }

  open_url("http://127.0.0.2/ty=" + CityCode, "GET");
  if (skip_to_text_between_tags("Forecast", false))
  {
    while (skip_to_text_between_tags("Day", true) || !(end_var == ""))
    {
      select_area(rowStart, rowEnd);
   begin_var; skip_to_chars("<"); tmprLo = end_var;
      skip_tags;
      begin_var; skip_to_tags; condition = locase(end_var);
      if (condition ~ "rain" && is_today(dayOfMonth)) debug_log;
      windDirection = upcase(sky[condition]);
      add_day;
      go_start;
    }
  }
  form_param("unit", "metric");
  taf = get_file_name("http://x/a/b.html") + get_day("") + get_day_of_month("..");
  if (taf $ "" || taf >= "a" && taf <= "z" || taf < "0" || taf > "9") add_today;
}

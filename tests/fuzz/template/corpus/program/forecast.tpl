// Five-day forecast of the Testville weather site: one table row per day, the units line above
// the table, and the airport observation below it for today's item.
main
{
  string dayOfMonth;
  string tmprHi;
  string tmprLo;
  string sky;
  string windDirection;
  string windSpeed;
  string humidity;
  string tmprUnits;
  string windSpeedUnits;
  string taf;
  string observation;
  string row = "more";
  map skyCodes
  {
    key_value("sunny", "1")
    key_value("partly cloudy", "3")
    key_value("cloudy", "5")
    key_value("rain", "7")
    key_value("snow", "10")
  }
  pointer rowStart { skip_to_text("<tr class=\"day\">", false) }
  pointer rowEnd { skip_to_text("</tr>", false) }

  open_url("http://127.0.0.1/forecast?city=" + CityCode, "GET");

  // the units hold for every day
  skip_to_text("Units:", false);
  skip_tags; begin_var; skip_to_tags; tmprUnits = end_var;
  skip_tags; skip_to_chars("<"); skip_tags; begin_var; skip_to_tags; windSpeedUnits = end_var;

  // the observation, kept for today's item
  skip_to_text("<pre>", false);
  begin_var; skip_to_tags; observation = end_var;
  go_start;

  while (row != "end")
  {
    select_area(rowStart, rowEnd);
    skip_tags; begin_var; skip_to_tags; dayOfMonth = end_var;
    if (dayOfMonth == "") row = "end";
    if (row != "end")
    {
      skip_tags; begin_var; skip_to_chars("&<"); tmprHi = end_var;
      skip_to_tags; skip_tags; begin_var; skip_to_chars("&<"); tmprLo = end_var;
      skip_to_tags; skip_tags; begin_var; skip_to_tags; sky = skyCodes[locase(end_var)];
      skip_tags; begin_var; skip_chars("A-Z"); windDirection = end_var;
      skip_chars(" "); begin_var; skip_to_tags; windSpeed = end_var;
      skip_tags; begin_var; skip_to_chars("%<"); humidity = end_var;
      taf = "";
      if (is_today(dayOfMonth)) taf = observation;
      add_day;
      skip_to_text("</tr>", false);
    }
  }
}

package qev.qevlib.grid;

/**
 * The application's date/time: set(text) takes an HDP scan time, set(date, time) a date such as
 * 14jul2003 and a time such as 1200; it is defined once it holds a date with a known month.
 */
public class QevTime {
    private static final String MONTHS = "janfebmaraprmayjunjulaugsepoctnovdec";

    public String text;
    public String date;
    public String time;
    public int sets;
    private boolean defined;

    public int set(String text) {
        this.text = text;
        sets++;
        defined = true;
        return 0;
    }

    public int set(String date, String time) {
        this.date = date;
        this.time = time;
        sets++;
        int m = date.length() >= 5 ? MONTHS.indexOf(date.substring(2, 5)) : -1;
        defined = m >= 0 && m % 3 == 0;
        return defined ? 0 : -1;
    }

    public boolean isDefined() {
        return defined;
    }
}

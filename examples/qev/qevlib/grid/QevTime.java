package qev.qevlib.grid;

/** A scan time as the grid readers set it: a date such as 14jul2003 and a time such as 1200. */
public class QevTime {
    private static final String MONTHS = "janfebmaraprmayjunjulaugsepoctnovdec";

    public String date;
    public String time;

    public int set(String date, String time) {
        this.date = date;
        this.time = time;
        return isDefined() ? 0 : -1;
    }

    /** Defined once it holds a date whose month is known. */
    public boolean isDefined() {
        if (date == null || date.length() < 5) return false;
        int m = MONTHS.indexOf(date.substring(2, 5));
        return m >= 0 && m % 3 == 0;
    }

    @Override
    public String toString() {
        return date + " " + time;
    }
}

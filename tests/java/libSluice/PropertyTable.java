package libSluice;

/** A section-property table as the application holds it: row count and five columns. */
public class PropertyTable {
    public int arraySize;
    public double[] depth;
    public double[] area;
    public double[] wetPerimeter;
    public double[] topWidth;
    public double[] centroid;

    PropertyTable(int rows) {
        arraySize = rows;
        depth = new double[rows];
        area = new double[rows];
        wetPerimeter = new double[rows];
        topWidth = new double[rows];
        centroid = new double[rows];
    }

    /** Open-topped rectangle of the given width tabulated at `rows` equal steps up to `height`. */
    static PropertyTable rectangle(double width, double height, int rows) {
        PropertyTable t = new PropertyTable(rows);
        for (int i = 0; i < rows; i++) {
            double d = height * i / (rows - 1);
            t.depth[i] = d;
            t.area[i] = width * d;
            t.wetPerimeter[i] = width + 2 * d;
            t.topWidth[i] = width;
            t.centroid[i] = d / 2;
        }
        return t;
    }
}

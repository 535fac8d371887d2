package libSluice;

/** A culvert as the application describes it: the fields the bridge reads, by name. */
public class Culvert {
    public int typeNumber = 1;
    public int chartNumber = 1;
    public int scaleNumber = 1;
    public int controlCode = 0;
    public int numberBarrels = 1;
    public int numberTrials = 50;
    public double rise = 4.0;
    public double span = 4.0;
    public double length = 100.0;
    public double inletInvertElev = 100.0;
    public double outletInvertElev = 99.0;
    public double entranceLossCoefficient = 0.5;
    public double exitLossCoefficient = 1.0;
    public double manningsN = 0.013;
    public double bottomManningsN = 0.0;
    public double bottomDepth = 0.0;
    public double fillDepth = 0.0;
    public double tolerance = 0.001;

    Culvert copy() {
        Culvert c = new Culvert();
        c.typeNumber = typeNumber;
        c.chartNumber = chartNumber;
        c.scaleNumber = scaleNumber;
        c.controlCode = controlCode;
        c.numberBarrels = numberBarrels;
        c.numberTrials = numberTrials;
        c.rise = rise;
        c.span = span;
        c.length = length;
        c.inletInvertElev = inletInvertElev;
        c.outletInvertElev = outletInvertElev;
        c.entranceLossCoefficient = entranceLossCoefficient;
        c.exitLossCoefficient = exitLossCoefficient;
        c.manningsN = manningsN;
        c.bottomManningsN = bottomManningsN;
        c.bottomDepth = bottomDepth;
        c.fillDepth = fillDepth;
        c.tolerance = tolerance;
        return c;
    }
}

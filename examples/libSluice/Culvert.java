package libSluice;

/** A culvert as the application describes it: the fields the culvert bridge reads, by name. */
public class Culvert {
    public int typeNumber;            // barrel shape: 1 circular pipe, 2 box, ...
    public int chartNumber;           // inlet-control chart and scale (inlet configuration)
    public int scaleNumber;
    public int controlCode;           // 0 the governing control, 1 inlet only, 2 outlet only
    public int numberBarrels = 1;
    public int numberTrials = 50;
    public double rise;               // ft; the diameter of a circular pipe
    public double span;               // ft
    public double length;             // ft, along the barrel
    public double inletInvertElev;    // ft
    public double outletInvertElev;   // ft
    public double entranceLossCoefficient;
    public double exitLossCoefficient = 1.0;
    public double manningsN;
    public double bottomManningsN;
    public double bottomDepth;        // ft of bottom roughness zone; 0 for a plain barrel
    public double fillDepth;          // ft of sediment or paving in the barrel; 0 for none
    public double tolerance = 0.001;  // ft
}

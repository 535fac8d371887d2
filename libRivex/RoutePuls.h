// Modified Puls (storage-indication) routing through a storage-outflow table: a channel reach
// of identical subreaches, the same with percolation loss through the wetted surface, and a
// reservoir. Storages are in flow units x seconds, the interval in whole minutes.
#pragma once

#include "Views.h"

namespace rivex {

void routepulschannel(int timeinterval, int numberstorageoutflow, views::Vec<const double> storagetable,
                      views::Vec<const double> outflowtable, int numberreaches,
                      views::Vec<const double> initialsubreachoutflow, views::Vec<double> finalsubreachoutflow,
                      int numberflows, views::Vec<const double> inflow, views::Vec<double> outflow, int& errorcode,
                      views::Text errormessage);

// `elevationtable` holds the water-surface elevation of each table row; the loss of a subreach
// is `percolationrate` x storage / depth above `invertelevation`.
void routepulschannelwithloss(int timeinterval, int numberstorageoutflow, views::Vec<const double> storagetable,
                              views::Vec<const double> outflowtable, views::Vec<const double> elevationtable,
                              double invertelevation, double percolationrate, int numberreaches,
                              views::Vec<const double> initialsubreachoutflow,
                              views::Vec<double> finalsubreachoutflow, int numberflows,
                              views::Vec<const double> inflow, views::Vec<double> outflow, int& errorcode,
                              views::Text errormessage);

void routepulsreservoir(int timeinterval, int numberstorageoutflow, views::Vec<const double> storagetable,
                        views::Vec<const double> outflowtable, double initialstorage, int numberflows,
                        views::Vec<const double> inflow, views::Vec<double> outflow, views::Vec<double> storage,
                        int& errorcode, views::Text errormessage);

}  // namespace rivex
